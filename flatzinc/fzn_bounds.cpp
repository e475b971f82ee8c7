// SPDX-License-Identifier: MIT
#include "flatzinc/fzn_bounds.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "compiler/fd_eval.h"

namespace {

// Far inside 64 bits, so that sums and products of two bounds never overflow in __int128
// and the result clamps back into range.
constexpr long long LIMIT = 1LL << 62;

struct Interval {
    long long lo = 0, hi = 0;
};

long long clamp(__int128 v) {
    return static_cast<long long>(std::max<__int128>(-LIMIT, std::min<__int128>(LIMIT, v)));
}

class Bounds {
  public:
    explicit Bounds(const FznFile& file) : file_(file) {
        for (const FznDecl& d : file.decls) {
            if (d.type.base == FznType::Base::Float || d.type.base == FznType::Base::SetOfInt)
                continue;
            if (d.type.array) {
                if (d.assigned && d.value.kind == FznExpr::Kind::Array)
                    arrays_[d.name] = &d.value.items;
                continue;
            }
            if (d.type.base == FznType::Base::Bool)
                known_[d.name] = {0, 1};
            else if (d.type.has_domain && !d.type.domain.set.empty())
                known_[d.name] = hull(d.type.domain);
            else if (!d.type.var && d.assigned && d.value.kind == FznExpr::Kind::Int)
                known_[d.name] = {d.value.number, d.value.number};
            else if (d.type.var)
                open_.push_back(d.name);
        }
    }

    std::map<std::string, std::pair<long long, long long>> infer() {
        std::map<std::string, std::pair<long long, long long>> found;
        if (open_.empty()) return found;
        // each pass can bound what the last one bounded; a chain of sums needs a pass a link
        for (std::size_t pass = 0; pass <= open_.size(); ++pass) {
            bool changed = false;
            for (const FznConstraint& c : file_.constraints)
                changed |= apply(c);
            if (!changed) break;
        }
        for (const std::string& name : open_) {
            auto it = known_.find(name);
            if (it != known_.end()) found[name] = {it->second.lo, it->second.hi};
        }
        return found;
    }

  private:
    static Interval hull(const FznExpr& set) {
        Interval r{LIMIT, -LIMIT};
        for (const auto& range : set.set) {
            if (range.second < range.first) continue;
            r.lo = std::min(r.lo, range.first);
            r.hi = std::max(r.hi, range.second);
        }
        return r;
    }

    const std::vector<FznExpr>* items(const FznExpr& e) const {
        if (e.kind == FznExpr::Kind::Array) return &e.items;
        if (e.kind == FznExpr::Kind::Name) {
            auto it = arrays_.find(e.name);
            if (it != arrays_.end()) return it->second;
        }
        return nullptr;
    }

    bool bounds(const FznExpr& e, Interval& out) const {
        if (e.kind == FznExpr::Kind::Int || e.kind == FznExpr::Kind::Bool) {
            out = {e.number, e.number};
            return true;
        }
        if (e.kind == FznExpr::Kind::Name) {
            auto it = known_.find(e.name);
            if (it == known_.end()) return false;
            out = it->second;
            return true;
        }
        if (e.kind == FznExpr::Kind::Access) {
            auto it = arrays_.find(e.name);
            if (it == arrays_.end() || e.number < 1 ||
                static_cast<unsigned long long>(e.number) > it->second->size())
                return false;
            return bounds((*it->second)[static_cast<std::size_t>(e.number - 1)], out);
        }
        return false;
    }

    // The name of an open variable that e is, or empty.
    std::string open_name(const FznExpr& e) const {
        if (e.kind != FznExpr::Kind::Name || known_.count(e.name)) return "";
        if (std::find(open_.begin(), open_.end(), e.name) == open_.end()) return "";
        return e.name;
    }

    bool learn(const FznExpr& e, __int128 lo, __int128 hi) {
        const std::string name = open_name(e);
        if (name.empty() || lo > hi) return false;
        known_[name] = {clamp(lo), clamp(hi)};
        return true;
    }

    bool hull_of(const std::vector<FznExpr>& list, Interval& out) const {
        if (list.empty()) return false;
        out = {LIMIT, -LIMIT};
        for (const FznExpr& e : list) {
            Interval b;
            if (!bounds(e, b)) return false;
            out.lo = std::min(out.lo, b.lo);
            out.hi = std::max(out.hi, b.hi);
        }
        return true;
    }

    bool apply(const FznConstraint& c) {
        const std::string& n = c.name;
        const std::vector<FznExpr>& a = c.args;
        Interval x, y;
        if (n == "int_lin_eq" && a.size() == 3) return linear(a[0], a[1], a[2]);
        if ((n == "int_eq" || n == "bool2int") && a.size() == 2) {
            if (bounds(a[0], x)) return learn(a[1], x.lo, x.hi);
            if (bounds(a[1], x)) return learn(a[0], x.lo, x.hi);
            return false;
        }
        if (n == "int_plus" && a.size() == 3) {
            Interval z;
            if (bounds(a[0], x) && bounds(a[1], y))
                return learn(a[2], __int128(x.lo) + y.lo, __int128(x.hi) + y.hi);
            if (bounds(a[2], z) && bounds(a[0], x))
                return learn(a[1], __int128(z.lo) - x.hi, __int128(z.hi) - x.lo);
            if (bounds(a[2], z) && bounds(a[1], y))
                return learn(a[0], __int128(z.lo) - y.hi, __int128(z.hi) - y.lo);
            return false;
        }
        if ((n == "int_times" || n == "int_min" || n == "int_max") && a.size() == 3) {
            if (!bounds(a[0], x) || !bounds(a[1], y)) return false;
            if (n == "int_min") return learn(a[2], std::min(x.lo, y.lo), std::min(x.hi, y.hi));
            if (n == "int_max") return learn(a[2], std::max(x.lo, y.lo), std::max(x.hi, y.hi));
            const __int128 p[] = {__int128(x.lo) * y.lo, __int128(x.lo) * y.hi,
                                  __int128(x.hi) * y.lo, __int128(x.hi) * y.hi};
            return learn(a[2], *std::min_element(p, p + 4), *std::max_element(p, p + 4));
        }
        // MiniZinc leaves the result of pow, div and mod a `var int`
        if (n == "int_pow" && a.size() == 3) {
            if (!bounds(a[0], x) || !bounds(a[1], y)) return false;
            // |z| <= max(1, |x|^y); a negative exponent gives -1, 0 or 1
            const __int128 base = std::max<__int128>(-__int128(x.lo), x.hi);
            __int128 most = 1;
            if (base > 1)
                for (long long e = 0; e < y.hi && most <= LIMIT; ++e)
                    most *= base; // at most 2^62 * 2^62 before it stops
            return learn(a[2], -most, most);
        }
        if ((n == "int_div" || n == "int_mod") && a.size() == 3 && bounds(a[0], x)) {
            // |x div y| <= |x|; |x mod y| <= |x| and < |y|
            __int128 most = std::max<__int128>(-__int128(x.lo), x.hi);
            if (n == "int_mod" && bounds(a[1], y))
                most = std::min(most, std::max<__int128>(-__int128(y.lo), y.hi) - 1);
            return learn(a[2], -most, most);
        }
        if (n == "int_abs" && a.size() == 2 && bounds(a[0], x))
            return learn(a[1], 0, std::max<__int128>(-__int128(x.lo), x.hi));
        if ((n == "array_int_element" || n == "array_var_int_element") && a.size() == 3) {
            const std::vector<FznExpr>* list = items(a[1]);
            return list && hull_of(*list, x) && learn(a[2], x.lo, x.hi);
        }
        if (n == "vorix_count_eq" && a.size() == 3) {
            const std::vector<FznExpr>* list = items(a[0]);
            return list && learn(a[2], 0, list->size());
        }
        if (n == "fzn_among" && a.size() == 3) {
            const std::vector<FznExpr>* list = items(a[1]);
            return list && learn(a[0], 0, list->size());
        }
        if ((n == "fzn_global_cardinality" || n == "fzn_global_cardinality_closed") &&
            a.size() == 3) {
            const std::vector<FznExpr>* list = items(a[0]);
            const std::vector<FznExpr>* counts = items(a[2]);
            bool changed = false;
            if (list && counts)
                for (const FznExpr& count : *counts)
                    changed |= learn(count, 0, list->size());
            return changed;
        }
        return false;
    }

    // sum coefs[i] * xs[i] = rhs with one x unbounded: that x lies within what the rest allow.
    bool linear(const FznExpr& coef_expr, const FznExpr& xs_expr, const FznExpr& rhs_expr) {
        const std::vector<FznExpr>* coefs = items(coef_expr);
        const std::vector<FznExpr>* xs = items(xs_expr);
        Interval rhs;
        if (!coefs || !xs || coefs->size() != xs->size() || !bounds(rhs_expr, rhs)) return false;
        std::size_t unknown = xs->size();
        __int128 lo = rhs.lo, hi = rhs.hi; // rhs - sum of the others
        for (std::size_t i = 0; i < xs->size(); ++i) {
            Interval k, b;
            if (!bounds((*coefs)[i], k) || k.lo != k.hi) return false;
            if (!bounds((*xs)[i], b)) {
                if (unknown != xs->size()) return false; // two unknown
                unknown = i;
                continue;
            }
            const __int128 p = __int128(k.lo) * b.lo, q = __int128(k.lo) * b.hi;
            lo -= std::max(p, q);
            hi -= std::min(p, q);
        }
        if (unknown == xs->size()) return false;
        Interval k;
        bounds((*coefs)[unknown], k);
        if (k.lo == 0) return false;
        if (k.lo > 0) return learn((*xs)[unknown], ceil_div(lo, k.lo), floor_div(hi, k.lo));
        return learn((*xs)[unknown], ceil_div(hi, k.lo), floor_div(lo, k.lo));
    }

    const FznFile& file_;
    std::unordered_map<std::string, Interval> known_;
    std::unordered_map<std::string, const std::vector<FznExpr>*> arrays_;
    std::vector<std::string> open_;
};

} // namespace

std::map<std::string, std::pair<long long, long long>> implied_bounds(const FznFile& file) {
    return Bounds(file).infer();
}
