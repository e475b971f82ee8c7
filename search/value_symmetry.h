#pragma once
#include "search/problem_index.h"

// Whether every permutation of the values maps the problem's solutions onto solutions, as in
// a graph colouring: every domain of one size, every matrix allowing a pair by whether its
// two values are equal alone, all-different groups, and no record that names a value
// (pairs, illegal tuples, cardinality, linear, element and min/max records). `possible`, when not
// empty, must hold every label. A search may then try, at each choice, the values already in use
// and one value not yet used: the unused ones are alike.
bool values_interchangeable(const ProblemIndex& index, const LabelSet& possible);
