// SPDX-License-Identifier: MIT
#include "display/named_explanation.h"

#include "constraints/atleast.h"
#include "constraints/atmost.h"
#include "constraints/binary.h"
#include "constraints/illegal.h"
#include "constraints/measured.h"

namespace {

// Appends while the text has room, and says so with "..." once it has not.
class BoundedText {
  public:
    // The limit has to be at least 3, since the dots are added without a further test.
    explicit BoundedText(std::size_t limit) : limit_(limit) {}
    BoundedText& operator<<(const std::string& piece) {
        if (full_) return *this;
        // The 3 keeps room for the dots. With a limit of 1000 and 990 characters held, a piece of
        // 7 still fits, while one of 8 is dropped whole and "..." ends the text. Later pieces are
        // then refused even if they are short, so nothing follows the dots.
        if (text_.size() + piece.size() + 3 > limit_) {
            text_ += "...";
            full_ = true;
        } else {
            text_ += piece;
        }
        return *this;
    }
    const std::string& text() const { return text_; }

  private:
    std::size_t limit_;
    std::string text_;
    bool full_ = false;
};

std::string label(const LabelNames& names, unsigned variable, unsigned value) {
    return names.variable(variable) + " = " + names.value(variable, value);
}

void compound_label(BoundedText& out, const LabelNames& names, const unsigned* vars,
                    const unsigned* vals, unsigned arity) {
    out << "The compound label (";
    // Separator and label go in as one piece, so a cut never leaves a comma hanging before the
    // dots.
    for (unsigned i = 0; i < arity; ++i)
        out << (i ? ", " : "") + label(names, vars[i], vals[i]);
    out << ") is illegal.";
}

// "x, y, z": the variables of a cardinality node.
void variable_list(BoundedText& out, const LabelNames& names, const unsigned* vars, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        out << (i ? ", " : "") + names.variable(vars[i]);
}

// "{ 3, 4 }": values by the names the first variable gives them (a cardinality node's
// variables share one numbering of their values).
void value_set(BoundedText& out, const LabelNames& names, unsigned variable, const unsigned* vals,
               unsigned n) {
    out << "{ ";
    for (unsigned i = 0; i < n; ++i)
        out << (i ? ", " : "") + names.value(variable, vals[i]);
    out << " }";
}

} // namespace

// The casts are tried in order and the first that matches picks the wording. All named branches
// write through the same bounded text, so they share one length limit.
std::string named_explanation(Constraint& node, const LabelNames& names) {
    BoundedText out(NAMED_EXPLANATION_LIMIT);
    if (const auto* binary = dynamic_cast<const BinaryC*>(&node)) {
        // The two fixed pairs are put into arrays so that binary and longer compound labels share
        // one routine.
        const unsigned vars[2] = {binary->var1, binary->var2};
        const unsigned vals[2] = {binary->val1, binary->val2};
        compound_label(out, names, vars, vals, 2);
    } else if (const auto* illegal = dynamic_cast<const BaseIllegalC*>(&node)) {
        compound_label(out, names, illegal->vars, illegal->vals, illegal->arity);
    } else if (const auto* least = dynamic_cast<const AtLeastC*>(&node)) {
        out << "At least " + std::to_string(least->least) + " out of " +
                   std::to_string(least->num_vars) + " variables ";
        variable_list(out, names, least->vars, least->num_vars);
        out << " must take values from the set S=";
        // The set is named through vars[0], so the node must have at least one variable.
        value_set(out, names, least->vars[0], least->set_vals, least->num_set_vals);
        out << ".";
    } else if (const auto* most = dynamic_cast<const AtMostC*>(&node)) {
        // Bound 0 on the single variable x with values 3 and 4 reads "x cannot take a value from
        // the set S={ 3, 4 }." instead of "At most 0 out of 1 variables".
        if (most->bound == 0 && most->num_vars == 1) {
            // how a compiler says that a variable must avoid some values
            out << names.variable(most->vars[0]) + " cannot take a value from the set S=";
        } else {
            out << "At most " + std::to_string(most->bound) + " out of " +
                       std::to_string(most->num_vars) + " variables ";
            variable_list(out, names, most->vars, most->num_vars);
            out << " can take values from the set S=";
        }
        value_set(out, names, most->vars[0], most->vals, most->num_vals);
        out << ".";
    } else if (const auto* measured = dynamic_cast<const MeasuredC*>(&node)) {
        // The node builds its own sentence and only asks for names. It arrives as a single piece,
        // so one longer than 997 characters comes out as "..." alone.
        out << measured->explanation([&](unsigned v) { return names.variable(v); });
    } else {
        // This text is returned directly and does not pass through the bounded text; the buffer
        // size given to the node is its only limit.
        char text[504];
        node.explain_violation(text, sizeof text);
        return text;
    }
    return out.text();
}
