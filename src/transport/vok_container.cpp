/*
 * Resets a nutrient container by assigning a value-initialised one, for set-up and release alike.
 */
#include "transport/vok_container.h"

void init_vok_container(vok_container& v) { v = vok_container{}; }

void free_vok_container(vok_container& v) { v = vok_container{}; }
