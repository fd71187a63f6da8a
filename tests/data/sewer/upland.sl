An inlet on the upland cell above the stream's head drains through one
0.3 m pipe into node 2 of stream link 2 (the stream cell at column 4).
CONNECT 1 1 2
SJUNC 1 12.5 9.0 10.0 2 1 1 1.0 0.5
SJUNC 2 11.7 7.5 1.0 999 2 2 0.0 0.0
SLINK 1 1
NODE 1 12.5 9.0 0.5 0 1 1 0.0 0.0
NODE 2 11.7 8.0 0.5 0 2 4 0.0 0.0
PIPE 1 1 0.3 0.0 0.0033 0.013 300.0 0.0 0.0
