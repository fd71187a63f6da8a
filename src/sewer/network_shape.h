// The shape of a superlink network as a graph of superjunctions (1..J)
// joined by superlinks (1..L) from us[l] to ds[l]: the checks of the shapes
// that cannot hold water soundly. Loops of paths that all lead on to an
// outfall are sound; water can only be made or trapped by a superlink that
// leaves and enters one junction, a directed cycle from which no superlink
// leads on to an outfall, or a group of joined junctions without one.
#pragma once

#include <vector>

// The superlinks (in order) of a directed cycle whose superjunctions have no
// directed path to an outfall (`outfall`[j] true), taken from the lowest
// numbered junction that lies on one; empty when there is none. Superlinks
// from a junction to itself are left to the caller.
std::vector<int> cycle_without_outlet(int J, const std::vector<int>& us, const std::vector<int>& ds,
                                      const std::vector<bool>& outfall);

// The superjunctions (ascending) of the first group of superjunctions joined
// by superlinks, in the order of their lowest junction, that holds at least
// one superlink and no outfall; empty when every such group has one.
std::vector<int> group_without_outfall(int J, const std::vector<int>& us, const std::vector<int>& ds,
                                       const std::vector<bool>& outfall);
