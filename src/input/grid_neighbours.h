#pragma once
// The grid's four neighbour tables as a kernel reads them: for each cell
// 1..N the number of the cell across that side, 0 where the side leaves the
// watershed. The views of the kernels that move water or mass between cells
// start from it.
struct grid_neighbours {
  const int* rightcon = nullptr;
  const int* belowcon = nullptr;
  const int* leftcon = nullptr;
  const int* abovecon = nullptr;
};
