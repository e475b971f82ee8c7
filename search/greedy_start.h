#pragma once
#include <vector>

#include "engine/rand48.h"
#include "search/problem_index.h"

// A start for the network: the clusters settled one at a time, before the first cycle. Next
// comes the cluster with the fewest labels not yet forbidden by the labels already on (ties:
// the one in the most constraint records, then a draw); it switches on its label with the
// highest input, that is the one the fewest records forbid, ties by a draw. A label is
// forbidden when switching it on would break a record whose other labels are on: a matrix or
// pair, an illegal tuple, an at-most record already full, an at-least record that needs every
// variable left. Every draw is the network's random source, so a seed gives one start.
//
// `possible`, when not empty, holds the labels pruning left: the others are never chosen.
//
// GreedyLabel::Lowest takes, among the labels the fewest records forbid, the lowest rather
// than a drawn one (the classic DSATUR colouring: each vertex its lowest free colour, so the
// colours in use stay few); the order of the clusters is drawn as before.
enum class GreedyLabel { Drawn, Lowest };
std::vector<unsigned> greedy_start(const ProblemIndex& index, const LabelSet& possible,
                                   Rand48& random, GreedyLabel rule = GreedyLabel::Drawn);
