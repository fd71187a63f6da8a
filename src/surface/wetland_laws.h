// The flow laws of the run's wetland records, as the face schemes use them.
#pragma once

#include <vector>

#include "surface/overland_kernels.h"

struct overland_record;

// Laws 1..count of the wetland records (entry 0 unused); empty when the run
// has no wetlands.
std::vector<overland::wetland_law> run_wetland_laws(const overland_record& ov);
