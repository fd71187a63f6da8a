// What an outfall's water does: a superjunction at a fixed head (an outlet
// onto its cell, an outlet into a stream node, or a fixed-head boundary)
// passes the network's water on to what receives it, and water that flows
// back into the pipes comes first from the water the receiver holds, the
// rest from the fixed head itself, which is booked as an inflow of the
// balance. Every volume takes exactly one of these paths.
#pragma once

struct outfall_split {
  double to_receiver = 0.0;    // onto the cell or into the stream (m3; negative: taken from it)
  double from_boundary = 0.0;  // drawn from the fixed head beyond what the receiver held (m3, >= 0)
  double to_boundary = 0.0;    // left the model at a fixed-head boundary without receiver (m3, >= 0)
};

// Splits the volume `passed` that left the network at an outfall in one
// update (m3; negative: it flowed back into the pipes). `held` is the water
// the receiver holds (m3); without a receiver (a plain fixed-head boundary)
// everything goes to or comes from the boundary.
outfall_split split_outfall_volume(double passed, double held, bool has_receiver);
