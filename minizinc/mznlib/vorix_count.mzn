% SPDX-License-Identifier: MIT
% The counts the network keeps whole: the occurrences of a fixed value y in x,
% compared with c (count == c, count <= c, count >= c).
predicate vorix_count_eq(array[int] of var int: x, int: y, var int: c);
predicate vorix_count_le(array[int] of var int: x, int: y, var int: c);
predicate vorix_count_ge(array[int] of var int: x, int: y, var int: c);
