// The multi-layer soil table (card SOIL_LAYER_INPUT_FILE): per soil type id
// the three layers of the three-layer Green-Ampt method.
//
// Line 1: the number of soil types T. Line 2: a number that is not used.
// Then T blocks of four lines: an id line (first token the id, 0..9999) and
// the lines of layers 1, 2 and 3, each with the conductivity (cm/h), pore
// distribution index, capillary head (cm), porosity, field capacity,
// wilting point, residual and initial water contents, and on the lines of
// layers 1 and 2 the layer thickness (cm). A later block of an id replaces
// an earlier one.
#pragma once

#include <string>
#include <vector>

#include "subsurface/soil_record.h"

struct file_handle;

// Reads the table from the start of the open file into table (max_soil_types
// records, made here) and marks the ids read in `defined`. Refuses (`own_message_code`,
// message naming the file, line and value) a count that is not positive, an
// id outside 0..9999, a line short of its values, a value that is not a
// number, a conductivity, pore distribution index or thickness that is not
// above 0, a capillary head below 0, a porosity outside (0, 1], a water
// content outside [0, 1], a residual content not below the porosity and a
// wilting point above the field capacity, or a field capacity or initial
// content above the porosity. Returns false after the refusal.
bool read_soil_layer_table(file_handle& file, const std::string& name, std::vector<soil_params>& table,
                           std::vector<char>& defined);
