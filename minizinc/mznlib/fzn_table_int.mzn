% SPDX-License-Identifier: MIT
% Kept whole: the allowed tuples, row by row.
predicate fzn_table_int(array[int] of var int: x, array[int, int] of int: t);
