// SPDX-License-Identifier: MIT
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/fd_model.h"

// The expressions of <intension> in XCSP3's functional syntax ("le(add(x,y[2]),10)"):
// integer operators add sub mul div mod abs neg dist min max, comparisons eq ne lt le gt ge,
// logic and or not imp iff xor (Booleans are 0 and 1, any other integer counts as true), if,
// and in / notin with set(...). Parsed once, then evaluated exactly on the values of its
// variables; div and mod truncate towards zero, and a division by zero makes the expression
// false (no value satisfies it). Parsing throws Xcsp3Refusal.

// Deepest nesting of an expression (its evaluation recurses that deep).
constexpr int XCSP3_MAX_EXPRESSION_DEPTH = 64;

class Xcsp3Expression {
  public:
    // `variable` resolves a name ("x", "q[3]") to a variable number, or throws.
    Xcsp3Expression(const std::string& text, const std::function<int(const std::string&)>& variable,
                    const std::string& what);

    // The distinct variables in order of first appearance; evaluate() takes their values so.
    const std::vector<int>& scope() const { return scope_; }

    // Refuses (Xcsp3Refusal) an expression whose values over these domains (one per scope
    // variable) could leave 64-bit integers on the way.
    void check_range(const std::vector<const std::vector<FdValue>*>& domains) const;

    // Whether the expression holds (is not 0) for these values of the scope.
    bool holds(const FdValue* values) const;
    // Its value for these values of the scope; false where it is undefined (a division by 0).
    bool value(const FdValue* values, FdValue& out) const;

    // The expression as `sum coefs[i]*scope_var[i] rel rhs`, when it is a comparison between
    // two linear terms (constants times variables, added and subtracted); false otherwise.
    bool linear(std::vector<FdValue>& coefs, FdRel& rel, FdValue& rhs) const;

    struct Node;

  private:
    std::shared_ptr<const Node> root_;
    std::vector<int> scope_;
    std::string what_; // names the constraint in messages
};
