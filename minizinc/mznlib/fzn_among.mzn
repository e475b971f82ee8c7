% SPDX-License-Identifier: MIT
% Kept whole: a count of the variables taking a value of v.
predicate fzn_among(var int: n, array[int] of var int: x, set of int: v);
