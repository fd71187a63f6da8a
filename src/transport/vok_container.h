// The nutrient container of the VOK module: created by the card nutrients and
// filled by the nutrient cards of the project file.
#pragma once

#include "base/vok_cards.h"

void init_vok_container(vok_container& v);
void free_vok_container(vok_container& v);
