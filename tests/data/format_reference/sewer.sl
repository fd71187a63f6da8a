Storm sewer of the format reference: an inlet of two grates in row 1,
column 2, one superlink of two 100 m pipes of 0.6 m, and an outfall onto
the outlet cell (row 3, column 2).
CONNECT 1 1 2
SJUNC 1 9.50 7.50 1.0 2 1 2 0.6 0.0
SJUNC 2 8.50 6.30 1.0 888 3 2 0.0 0.0
SLINK 1 2
NODE 1 9.50 7.50 0.5 0 1 2 0.0 0.0
NODE 2 9.00 6.90 0.5 0 2 2 0.0 0.0
NODE 3 8.50 6.30 0.5 0 3 2 0.0 0.0
PIPE 1 1 0.6 0.0 0.006 0.013 100.0 0.0 0.0
PIPE 2 1 0.6 0.0 0.006 0.013 100.0 0.0 0.0
