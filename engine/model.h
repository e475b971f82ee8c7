#pragma once

// The learning models. The numbers are the ones the report and the model choice use.
enum class Model { Stable = 0, Sideways = 1, Evolutionary = 2 };
