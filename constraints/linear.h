// SPDX-License-Identifier: MIT
#pragma once
#include <vector>

#include "constraints/measured.h"

// sum over terms of coefficient x (the integer value of the label on) <=, = or != bound.
// Violation: how far the sum is past the bound (<=), from it (=), or 1 while it equals it (!=).
class LinearC : public MeasuredC {
  public:
    enum class Relation : unsigned { AtMost = 0, Equal = 1, NotEqual = 2 };

    // One term per variable: its coefficient and the integer value of each of its labels.
    struct Term {
        unsigned var = 0;
        long long coefficient = 0;
        std::vector<long long> values; // per label
    };

    LinearC(const std::vector<Term>& terms, Relation relation, long long bound);
    ~LinearC() override;

    Relation relation;
    long long bound;   // tightened in place by an optimising front end (set_bound)
    long long sum = 0; // the sum now
    long long* share;  // coefficient x value, per label of every term, terms one after another
    unsigned* first;   // per position: where its labels start in share
    long long* coefficients; // per position, for the written and explained forms

    unsigned long long violation() const override { return distance(sum); }
    unsigned long long violation_with(unsigned p, unsigned a) const override {
        return distance(sum - share[first[p] + current[p]] + share[first[p] + a]);
    }
    // A new bound for a node already running: the caller brings the network's view of the node
    // up to date (its state is recomputed here).
    void set_bound(long long b);

    std::string explanation(const VariableName& name) const override;
    std::ostream& write_constraint(std::ostream& out) const override;
    const char* isA() const override { return "Linear"; }

    // The largest |sum| the terms can reach; the loader refuses records past 2^62.
    static unsigned long long reach(const std::vector<Term>& terms);

  protected:
    void recount() override;
    void moved(unsigned p, unsigned from, unsigned to) override {
        sum += share[first[p] + to] - share[first[p] + from];
    }
    bool in_violation(unsigned p) const override;

  private:
    unsigned long long distance(long long s) const;
    static std::vector<unsigned> vars_of(const std::vector<Term>& terms);
    static std::vector<unsigned> sizes_of(const std::vector<Term>& terms);
};

const char* relation_text(LinearC::Relation r);
