/*
 * Builds and destroys the channel network.
 */
#include "channel/channel_network.h"

#include "input/time_series.h"

// Deleting the owned pumps needs pump's complete type, only forward-declared in the header.
channel_network::channel_network() = default;
channel_network::~channel_network() = default;
