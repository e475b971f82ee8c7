% SPDX-License-Identifier: MIT
% The network has no set variables: MiniZinc's own decomposition turns each into an array of
% Booleans, one per value of its upper bound, and set constraints into constraints on those;
% solutions print as sets again.
include "nosets.mzn";
