#!/usr/bin/env python3
"""An XCSP3 solution checker written apart from the converter (it shares no code with it).

    check_xcsp3.py INSTANCE.xml SOLUTION

SOLUTION is an XCSP3 <instantiation> or "name value" lines (cspconv --map-back). Every
variable of the instance must have a value of its domain and every constraint must hold.
Prints "ok" (exit 0), or the first constraint broken (exit 1); exit 2 for what it cannot read.
"""
import re
import sys
import xml.etree.ElementTree as ET


class Unknown(Exception):
    pass


def words(text):
    return (text or "").split()


def own_text(e):
    parts = [e.text or ""]
    for c in e:
        parts.append(c.tail or "")
    return " ".join(parts)


def parse_value(tok, symbols):
    if re.fullmatch(r"[+-]?\d+", tok):
        return int(tok)
    if tok in symbols:
        return tok
    raise Unknown("not a value: " + tok)


def domain_values(text):
    out = []
    for w in words(text):
        m = re.fullmatch(r"([+-]?\d+)\.\.([+-]?\d+)", w)
        if m:
            out.extend(range(int(m.group(1)), int(m.group(2)) + 1))
        elif re.fullmatch(r"[+-]?\d+", w):
            out.append(int(w))
        else:
            out.append(w)  # a symbolic value
    return out


class Instance:
    def __init__(self, root):
        self.domain = {}   # variable name -> set of values
        self.arrays = {}   # array id -> dims
        self.order = []
        self.symbols = set()
        for decl in root.find("variables") or []:
            self.declare(decl)

    def declare(self, decl):
        vid = decl.get("id")
        if decl.tag == "var":
            if decl.get("as"):
                dom = self.domain[decl.get("as")]
            else:
                dom = set(domain_values(decl.text))
            self.add(vid, dom)
        elif decl.tag == "array":
            dims = [int(d) for d in re.findall(r"\[(\d+)\]", decl.get("size"))]
            self.arrays[vid] = dims
            names = self.cells(vid, dims)
            if decl.find("domain") is not None:
                given = {}
                for d in decl.findall("domain"):
                    dom = set(domain_values(d.text))
                    for f in words(d.get("for")):
                        if f == "others":
                            for n in names:
                                given.setdefault(n, dom)
                        else:
                            for n in self.expand(f):
                                given[n] = dom
                for n in names:
                    self.add(n, given[n])
            else:
                dom = set(domain_values(decl.text))
                for n in names:
                    self.add(n, dom)
        else:
            raise Unknown("declaration " + decl.tag)

    def add(self, name, dom):
        self.domain[name] = dom
        self.order.append(name)
        self.symbols.update(v for v in dom if isinstance(v, str))

    @staticmethod
    def cells(vid, dims):
        names = [vid]
        for d in dims:
            names = [n + "[%d]" % i for n in names for i in range(d)]
        return names

    def expand(self, tok):
        """A list token: a variable, an array slice (x[], x[2..5], x[][0]), or itself."""
        m = re.fullmatch(r"([A-Za-z_][\w]*)((\[[^\]]*\])+)", tok)
        if not m or m.group(1) not in self.arrays:
            return [tok]
        dims = self.arrays[m.group(1)]
        parts = re.findall(r"\[([^\]]*)\]", m.group(2))
        if len(parts) != len(dims):
            raise Unknown("bad slice " + tok)
        names = [m.group(1)]
        for p, d in zip(parts, dims):
            if p == "":
                rng = range(d)
            elif ".." in p:
                a, b = p.split("..")
                rng = range(int(a), int(b) + 1)
            else:
                rng = [int(p)]
            names = [n + "[%d]" % i for n in names for i in rng]
        return names

    def tokens(self, text):
        out = []
        for w in words(text):
            m = re.fullmatch(r"([+-]?\d+)x(\d+)", w)
            if m:
                out.extend([m.group(1)] * int(m.group(2)))
            else:
                out.extend(self.expand(w))
        return out


class Checker:
    def __init__(self, inst, sol):
        self.inst = inst
        self.sol = sol

    def val(self, tok):
        if tok in self.sol:
            return self.sol[tok]
        return parse_value(tok, self.inst.symbols)

    def vals(self, text):
        return [self.val(t) for t in self.inst.tokens(text)]

    # ---- expressions
    def expr(self, text):
        toks = re.findall(r"[A-Za-z_][\w]*(?:\[[^\]]*\])*|[+-]?\d+|[(),]", text)
        pos = [0]

        def node():
            t = toks[pos[0]]
            pos[0] += 1
            if pos[0] < len(toks) and toks[pos[0]] == "(":
                pos[0] += 1
                args = []
                if toks[pos[0]] == ")":
                    pos[0] += 1
                    return (t, args)
                while True:
                    args.append(node())
                    sep = toks[pos[0]]
                    pos[0] += 1
                    if sep == ")":
                        return (t, args)
            return t

        tree = node()
        return self.eval(tree)

    def eval(self, n):
        if isinstance(n, str):
            return self.val(n)
        op, a = n
        if op == "set":
            return set(self.eval(x) for x in a)
        if op == "if":
            return self.eval(a[1]) if self.eval(a[0]) else self.eval(a[2])
        v = [self.eval(x) for x in a]
        b = [int(x) if isinstance(x, bool) else x for x in v]
        if op == "neg": return -b[0]
        if op == "abs": return abs(b[0])
        if op == "add": return sum(b)
        if op == "sub": return b[0] - b[1]
        if op == "mul":
            r = 1
            for x in b: r *= x
            return r
        if op == "div":
            if b[1] == 0: raise ZeroDivisionError
            q = abs(b[0]) // abs(b[1])
            return q if (b[0] >= 0) == (b[1] >= 0) else -q
        if op == "mod":
            if b[1] == 0: raise ZeroDivisionError
            r = abs(b[0]) % abs(b[1])
            return r if b[0] >= 0 else -r
        if op == "sqr": return b[0] * b[0]
        if op == "pow": return b[0] ** b[1]
        if op == "dist": return abs(b[0] - b[1])
        if op == "min": return min(b)
        if op == "max": return max(b)
        if op == "eq": return all(x == b[0] for x in b)
        if op == "ne": return b[0] != b[1]
        if op == "lt": return b[0] < b[1]
        if op == "le": return b[0] <= b[1]
        if op == "gt": return b[0] > b[1]
        if op == "ge": return b[0] >= b[1]
        if op == "in": return v[0] in v[1]
        if op == "notin": return v[0] not in v[1]
        if op == "not": return not b[0]
        if op == "and": return all(b)
        if op == "or": return any(b)
        if op == "xor": return sum(1 for x in b if x) % 2 == 1
        if op == "iff": return all(bool(x) == bool(b[0]) for x in b)
        if op == "imp": return (not b[0]) or bool(b[1])
        raise Unknown("operator " + op)

    def condition(self, value, text):
        m = re.fullmatch(r"\s*\(\s*(\w+)\s*,\s*(.*?)\s*\)\s*", text)
        op, rhs = m.group(1), m.group(2)
        if op in ("in", "notin"):
            if ".." in rhs and not rhs.startswith("{"):
                lo, hi = rhs.split("..")
                inside = int(lo) <= value <= int(hi)
            else:
                inside = value in set(self.vals(rhs.strip("{}").replace(",", " ")))
            return inside == (op == "in")
        k = self.val(rhs)
        return {"lt": value < k, "le": value <= k, "gt": value > k, "ge": value >= k,
                "eq": value == k, "ne": value != k}[op]

    # ---- constraints
    def check(self, c, args=None):
        """Raises AssertionError naming the constraint when it does not hold."""
        if c.tag == "block":
            for child in c:
                if child.tag not in ("annotations",):
                    self.check(child, args)
            return
        if c.tag == "group":
            template = [ch for ch in c if ch.tag != "args"][0]
            for a in c.findall("args"):
                self.check(template, self.inst.tokens(a.text))
            return
        if c.tag == "slide":
            self.slide(c)
            return
        e = substituted(c, args) if args is not None else c
        fn = getattr(self, "c_" + e.tag, None)
        if fn is None:
            raise Unknown("constraint " + e.tag)
        if not fn(e):
            raise AssertionError(ET.tostring(c, encoding="unicode")[:200])

    def slide(self, c):
        lst = c.find("list")
        xs = self.inst.tokens(lst.text)
        offset = int(lst.get("offset", "1"))
        collect = int(lst.get("collect", "1"))
        template = [ch for ch in c if ch.tag != "list"][0]
        circular = c.get("circular") == "true"
        n = len(xs)
        i = 0
        while True:
            if circular:
                if i >= n: break
                window = [xs[(i + k) % n] for k in range(collect)]
            else:
                if i + collect > n: break
                window = xs[i:i + collect]
            self.check(template, window)
            i += offset

    def list_of(self, e, tag="list"):
        x = e.find(tag)
        return self.vals(x.text if x is not None else own_text(e))

    def c_intension(self, e):
        f = e.find("function")
        try:
            return bool(self.expr(f.text if f is not None else own_text(e)))
        except ZeroDivisionError:
            return False

    def c_extension(self, e):
        xs = self.list_of(e)
        sup = e.find("supports")
        body = (sup if sup is not None else e.find("conflicts")).text or ""
        if "(" in body:
            tuples = [t.split(",") for t in re.findall(r"\(([^)]*)\)", body.replace(" ", ""))]
        else:
            tuples = [[w] for w in words(body)]
            tuples = [[str(v)] for w in tuples for v in domain_values(w[0])] if "*" not in body \
                else tuples
        found = any(all(t == "*" or self.val(t) == x for t, x in zip(tu, xs)) for tu in tuples)
        return found == (sup is not None)

    def c_allDifferent(self, e):
        exc = set(self.vals(e.find("except").text)) if e.find("except") is not None else set()
        if e.find("matrix") is not None:
            rows = self.matrix(e.find("matrix").text)
            groups = rows + [list(col) for col in zip(*rows)]
            return all(distinct(g, exc) for g in groups)
        lists = e.findall("list")
        if len(lists) > 1:
            tuples = [tuple(self.vals(l.text)) for l in lists]
            return len(set(tuples)) == len(tuples)
        return distinct(self.list_of(e), exc)

    def matrix(self, text):
        if "(" in text:
            return [self.vals(r.replace(",", " ")) for r in re.findall(r"\(([^)]*)\)", text)]
        # A two-dimensional slice of an array, row by row.
        tok = "".join(text.split())
        names = self.inst.expand(tok)
        last = re.findall(r"\[([^\]]*)\]", tok)[-1]
        width = self.inst.arrays[tok.split("[")[0]][1]
        if last:
            a, _, b = last.partition("..")
            width = int(b or a) - int(a) + 1
        xs = [self.val(n) for n in names]
        return [xs[i:i + width] for i in range(0, len(xs), width)]

    def c_allEqual(self, e):
        xs = self.list_of(e)
        return all(x == xs[0] for x in xs)

    def c_ordered(self, e):
        xs = self.list_of(e)
        op = e.find("operator").text.strip()
        ln = self.vals(e.find("lengths").text) if e.find("lengths") is not None else [0] * len(xs)
        return all(compare(op, xs[i] + ln[i], xs[i + 1]) for i in range(len(xs) - 1))

    def c_lex(self, e):
        op = e.find("operator").text.strip()
        if e.find("matrix") is not None:
            rows = self.matrix(e.find("matrix").text)
            cols = [list(c) for c in zip(*rows)]
            return all(lexcmp(op, g[i], g[i + 1]) for g in (rows, cols) for i in range(len(g) - 1))
        ls = [self.vals(l.text) for l in e.findall("list")]
        return all(lexcmp(op, ls[i], ls[i + 1]) for i in range(len(ls) - 1))

    def c_sum(self, e):
        lst = e.find("list")
        terms = []
        for t in words(lst.text if lst is not None else own_text(e)):
            if "(" in t:
                terms.append(int(self.expr(t)))
            else:
                terms.extend(self.vals(t))
        co = self.vals(e.find("coeffs").text) if e.find("coeffs") is not None else [1] * len(terms)
        return self.condition(sum(a * b for a, b in zip(co, terms)), e.find("condition").text)

    def c_count(self, e):
        xs = self.list_of(e)
        vs = set(self.vals(e.find("values").text))
        return self.condition(sum(1 for x in xs if x in vs), e.find("condition").text)

    def c_nValues(self, e):
        xs = self.list_of(e)
        exc = set(self.vals(e.find("except").text)) if e.find("except") is not None else set()
        return self.condition(len(set(xs) - exc), e.find("condition").text)

    def c_cardinality(self, e):
        xs = self.list_of(e)
        vs = self.vals(e.find("values").text)
        if e.find("values").get("closed") == "true" and any(x not in vs for x in xs):
            return False
        occ = self.inst.tokens(e.find("occurs").text)
        for v, o in zip(vs, occ):
            n = sum(1 for x in xs if x == v)
            if ".." in o:
                lo, hi = o.split("..")
                if not int(lo) <= n <= int(hi): return False
            elif n != self.val(o):
                return False
        return True

    def c_element(self, e):
        if e.find("value") is not None:
            value = self.val(words(e.find("value").text)[0])
            meets = lambda x: x == value
        else:
            meets = lambda x: self.condition(x, e.find("condition").text)
        if e.find("matrix") is not None:
            m = e.find("matrix")
            rows = self.matrix(m.text)
            r, c = [self.val(w) for w in words(e.find("index").text)]
            r -= int(m.get("startRowIndex", "0"))
            c -= int(m.get("startColIndex", "0"))
            return 0 <= r < len(rows) and 0 <= c < len(rows[0]) and meets(rows[r][c])
        xs = self.list_of(e)
        start = int(e.find("list").get("startIndex", "0")) if e.find("list") is not None else 0
        if e.find("index") is None:
            return any(meets(x) for x in xs)
        i = self.val(words(e.find("index").text)[0]) - start
        return 0 <= i < len(xs) and meets(xs[i])

    def c_precedence(self, e):
        xs = self.list_of(e)
        v = e.find("values")
        values = self.vals(v.text) if v is not None else sorted(
            set().union(*(self.inst.domain[n] for n in self.inst.tokens(e.find("list").text
                        if e.find("list") is not None else own_text(e)))))
        for j in range(1, len(values)):
            if values[j] in xs and (values[j - 1] not in xs or
                                    xs.index(values[j - 1]) > xs.index(values[j])):
                return False
        return v is None or v.get("covered") != "true" or all(x in xs for x in values)

    def extremum(self, e, f):
        xs = self.list_of(e)
        return self.condition(f(xs), e.find("condition").text)

    def c_minimum(self, e): return self.extremum(e, min)
    def c_maximum(self, e): return self.extremum(e, max)

    def c_instantiation(self, e):
        return self.list_of(e) == self.vals(e.find("values").text)

    def c_channel(self, e):
        lists = e.findall("list")
        if not lists:
            xs, sx = self.vals(own_text(e)), 0
            return all(0 <= xs[i] - sx < len(xs) and xs[xs[i] - sx] == i + sx for i in range(len(xs)))
        xs, sx = self.vals(lists[0].text), int(lists[0].get("startIndex", "0"))
        if e.find("value") is not None:
            v = self.val(words(e.find("value").text)[0])
            return all((xs[i] == 1) == (v == i + sx) for i in range(len(xs))) and \
                sum(xs) == 1
        if len(lists) == 1:
            return all(0 <= xs[i] - sx < len(xs) and xs[xs[i] - sx] == i + sx for i in range(len(xs)))
        ys, sy = self.vals(lists[1].text), int(lists[1].get("startIndex", "0"))
        for i, x in enumerate(xs):
            if not (0 <= x - sy < len(ys) and ys[x - sy] == i + sx): return False
        if len(xs) == len(ys):
            for j, y in enumerate(ys):
                if not (0 <= y - sx < len(xs) and xs[y - sx] == j + sy): return False
        return True

    def transitions(self, e):
        return [tuple(t.split(",")) for t in
                re.findall(r"\(([^)]*)\)", (e.find("transitions").text or "").replace(" ", ""))]

    def c_regular(self, e):
        xs = self.list_of(e)
        delta = {(a, self.val(v)): b for a, v, b in self.transitions(e)}
        s = e.find("start").text.strip()
        for x in xs:
            if (s, x) not in delta: return False
            s = delta[(s, x)]
        return s in words(e.find("final").text)

    def c_mdd(self, e):
        xs = self.list_of(e)
        tr = self.transitions(e)
        targets = {b for _, _, b in tr}
        roots = [a for a, _, _ in tr if a not in targets]
        s = roots[0]
        delta = {(a, self.val(v)): b for a, v, b in tr}
        for x in xs:
            if (s, x) not in delta: return False
            s = delta[(s, x)]
        return True

    def c_clause(self, e):
        for t in words(own_text(e) if e.find("list") is None else e.find("list").text):
            m = re.fullmatch(r"not\((.*)\)", t)
            if m:
                if any(self.val(x) == 0 for x in self.inst.expand(m.group(1))): return True
            elif any(self.val(x) == 1 for x in self.inst.expand(t)):
                return True
        return False

    def c_stretch(self, e):
        xs = self.list_of(e)
        vs = self.vals(e.find("values").text)
        wid = [tuple(int(a) for a in w.split("..")) for w in words(e.find("widths").text)]
        pat = [tuple(self.val(a) for a in t.split(",")) for t in
               re.findall(r"\(([^)]*)\)", (e.find("patterns").text or "").replace(" ", ""))] \
            if e.find("patterns") is not None else None
        runs = []
        for x in xs:
            if runs and runs[-1][0] == x:
                runs[-1][1] += 1
            else:
                runs.append([x, 1])
        for v, n in runs:
            if v not in vs: return False
            lo, hi = wid[vs.index(v)]
            if not lo <= n <= hi: return False
        if pat is not None:
            for (a, _), (b, _) in zip(runs, runs[1:]):
                if (a, b) not in pat: return False
        return True

    def c_noOverlap(self, e):
        origins = e.find("origins").text
        lengths = e.find("lengths").text
        zero = e.get("zeroIgnored", "true") == "true"
        if "(" in origins:
            os_ = self.matrix(origins)
            ls = self.matrix(lengths)
            for i in range(len(os_)):
                for j in range(i + 1, len(os_)):
                    if zero and (any(l == 0 for l in ls[i]) or any(l == 0 for l in ls[j])):
                        continue
                    if not any(os_[i][k] + ls[i][k] <= os_[j][k] or os_[j][k] + ls[j][k] <= os_[i][k]
                               for k in range(len(os_[i]))):
                        return False
            return True
        o, l = self.vals(origins), self.vals(lengths)
        for i in range(len(o)):
            for j in range(i + 1, len(o)):
                if zero and (l[i] == 0 or l[j] == 0): continue
                if not (o[i] + l[i] <= o[j] or o[j] + l[j] <= o[i]): return False
        return True

    def c_cumulative(self, e):
        o, l = self.vals(e.find("origins").text), self.vals(e.find("lengths").text)
        h = self.vals(e.find("heights").text)
        times = set(o)
        for t in times:
            load = sum(h[i] for i in range(len(o)) if o[i] <= t < o[i] + l[i])
            if not self.condition(load, e.find("condition").text): return False
        return True

    def c_circuit(self, e):
        lst = e.find("list")
        xs = self.list_of(e)
        start = int(lst.get("startIndex", "0")) if lst is not None else 0
        n = len(xs)
        succ = [x - start for x in xs]
        if any(not 0 <= s < n for s in succ) or len(set(succ)) != n: return False
        moving = [i for i in range(n) if succ[i] != i]
        if not moving: return False
        if e.find("size") is not None and len(moving) != self.val(words(e.find("size").text)[0]):
            return False
        i, seen = moving[0], 0
        while True:
            i = succ[i]
            seen += 1
            if i == moving[0]: break
        return seen == len(moving)


def distinct(xs, exc):
    kept = [x for x in xs if x not in exc]
    return len(kept) == len(set(kept))


def compare(op, a, b):
    return {"lt": a < b, "le": a <= b, "gt": a > b, "ge": a >= b}[op]


def lexcmp(op, a, b):
    a, b = list(a), list(b)
    if op in ("lt", "le"): return a < b if op == "lt" else a <= b
    return a > b if op == "gt" else a >= b


def substituted(c, args):
    """A copy of a group's template with %i and %... replaced by the arguments."""
    used = [int(m) for node in c.iter() for t in (node.text, node.tail) if t
            for m in re.findall(r"%(\d+)", t)]
    rest = max(used) + 1 if used else 0

    def sub(t):
        if t is None: return None
        t = t.replace("%...", " ".join(args[rest:]))
        return re.sub(r"%(\d+)", lambda m: args[int(m.group(1))], t)

    copy = ET.fromstring(ET.tostring(c))
    for node in copy.iter():
        node.text = sub(node.text)
        node.tail = sub(node.tail)
    return copy


def read_solution(path, inst):
    text = open(path).read()
    sol = {}
    if text.lstrip().startswith("<"):
        root = ET.fromstring(text)
        names = inst.tokens(root.find("list").text)
        values = inst.tokens(root.find("values").text)
        for n, v in zip(names, values):
            sol[n] = parse_value(v, inst.symbols)
        if len(names) != len(values):
            raise Unknown("instantiation with %d names and %d values" % (len(names), len(values)))
    else:
        for line in text.splitlines():
            if line.strip():
                n, v = line.split()
                sol[n] = parse_value(v, inst.symbols)
    return sol


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2])
        return 2
    root = ET.parse(sys.argv[1]).getroot()
    try:
        inst = Instance(root)
        sol = read_solution(sys.argv[2], inst)
        for name in inst.order:
            if name not in sol:
                print("missing: " + name)
                return 1
            if sol[name] not in inst.domain[name]:
                print("outside its domain: %s = %s" % (name, sol[name]))
                return 1
        checker = Checker(inst, sol)
        for c in root.find("constraints") or []:
            checker.check(c)
    except AssertionError as broken:
        print("broken: " + str(broken))
        return 1
    except Unknown as u:
        print("cannot check: " + str(u))
        return 2
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
