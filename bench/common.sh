# The work of a branch-and-price benchmark, shared by bench/run and
# bench/slurm: the instance list, the runs of one instance (with the search
# for the smallest fleet) and the tables. Sourced; the caller sets `out` (the
# output folder), `limit` (seconds) and `fixed_vehicles` (empty for the
# search), `programs_from` (the folder the programs came from, for messages)
# and `die`.
#
# The output folder holds:
#   bin/            copies of the programs, so that a build meanwhile changes nothing
#   settings        the time limit and the fixed fleet size, as shell assignments
#   instances.tsv   one line per instance, in input order: key, program, path
#   runs/           one folder per run: KEY-nN-vV with output.txt, results file, SCIP log,
#                   solution.json
#   optima.tsv      the table of known optima the optimal rows are compared with
#   rows/I.tsv      the table row of instance I (from 1)
#   bench.tsv, bench.md

bench_header="instance	program	customers	vehicles	limit_s	elapsed_ms	objective	gap_pct	status	nodes	priced_columns	pricing_s	fleets_tried	known_optimum"
optima_header="instance	customers	vehicles	objective"

# --- Programs ------------------------------------------------------------------

# Copies the programs of folder $1 into $out/bin: a launcher with the program
# beside it (tools/publish-program), or a program alone (an older build).
copy_programs() {
    local from=$1 program file
    mkdir -p "$out/bin"
    for program in roadfleet seafleet; do
        for file in "$program" ".$program"; do
            if [ -e "$from/$file" ]; then
                cp -p "$from/$file" "$out/bin/$file"
            fi
        done
        # A build older than --threads searches on one thread anyway.
        rm -f "$out/bin/$program.threads"
        if [ -x "$out/bin/$program" ] &&
            "$out/bin/$program" --help </dev/null 2>/dev/null | grep -q -- '--threads'; then
            : >"$out/bin/$program.threads"
        fi
    done
}

# --- Settings ------------------------------------------------------------------

# The settings are written once for the folder and read by the steps that run
# later on their own (bench/slurm --task and --gather).
# The settings file of every run, kept beside the tables; none without one.
copy_run_settings() {
    rm -f "$out/run.set"
    [ -n "$1" ] || return 0
    [ -f "$1" ] || die "-p $1: no such file"
    cp "$1" "$out/run.set"
}

# Copies the table of known optima $1 into the folder, after checking that every
# line is "instance customers vehicles objective" with tabs and that no run
# (instance file name, customers, vehicles) has two lines.
copy_optima() {
    [ -f "$1" ] || die "-k $1: no such file"
    local problem
    problem=$(awk -F'\t' -v header="$optima_header" '
        NR == 1 { if ($0 != header) { print "line 1 is not the header \"" header "\""; exit } next }
        NF != 4 || $2 !~ /^[0-9]+$/ || $3 !~ /^[0-9]+$/ || $4 !~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/ {
            print "line " NR " is not \"instance customers vehicles objective\" with tabs"; exit }
        seen[$1 "\t" $2 "\t" $3]++ { print "line " NR " repeats " $1 " " $2 " " $3; exit }' "$1")
    [ -z "$problem" ] || die "$1: $problem"
    cp "$1" "$out/optima.tsv"
}

write_settings() {
    printf 'limit=%q\nfixed_vehicles=%q\nthreads=%q\n' "$limit" "$fixed_vehicles" "${threads:-1}" \
        >"$out/settings"
}

load_settings() {
    out=$(cd "$1" && pwd)
    [ -f "$out/settings" ] && [ -f "$out/instances.tsv" ] || die "$out holds no prepared benchmark"
    source "$out/settings"
}

# --- Reading instances ---------------------------------------------------------

# Maritime files are bracketed lists; road files hold no bracket. JSON
# instances start with a brace.
is_maritime() { head -c 4096 "$1" | grep -q '\['; }
is_json() { [ "$(head -c 4096 "$1" | tr -d ' \t\r\n' | head -c 1)" = "{" ]; }

# Prints "customers capacity totaldemand" of an instance file.
instance_facts() {
    local file=$1
    if is_maritime "$file"; then
        # The first two flat lists are the header and the demands (depot first).
        tr -d '\n' <"$file" | grep -o '\[[^][]*\]' | head -n 2 | tr -d '[] ' | awk -F, '
            NR == 1 { n = $1; cap = $2 }
            NR == 2 { for (i = 2; i <= NF; i++) total += $i }
            END { print n, cap, total }'
    else
        # Line 1: customers; next non-empty line: "<weight> <capacity>"; node
        # lines: id, name, demand, ready, due, service (depot has id 0).
        awk '
            NF > 0 && n == "" { n = $1; next }
            NF == 2 && cap == "" { cap = $2; next }
            NF >= 6 && $1 ~ /^[0-9]+$/ && $2 !~ /^[-0-9.]+$/ { if ($1 > 0) total += $3 }
            END { print n, cap, total }' "$file"
    fi
}

# Writes $out/instances.tsv from the instance files given as arguments,
# skipping missing files, and checks that the programs they need are in
# $out/bin. The key names an instance's run folders: its file name without
# ".txt", with its position added when two instances have the same name, so
# that runs at the same time never share a folder.
write_instance_list() {
    local file program i=0
    local -a paths=() programs=() names=()
    for file in "$@"; do
        if [ ! -f "$file" ]; then
            printf 'bench: skipping %s (no such file)\n' "$file" >&2
            continue
        fi
        case "$file" in
            *$'\t'* | *$'\n'*) die "an instance path with a tab or a line feed breaks the tables: $file" ;;
        esac
        file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
        # The fleet sizes are read from the benchmark formats only.
        is_json "$file" && die "JSON instances are not benchmarked yet (convert the benchmark file instead): $file"
        program=roadfleet
        is_maritime "$file" && program=seafleet
        [ -x "$out/bin/$program" ] || die "no $program in $programs_from${programs_hint:-}"
        paths+=("$file")
        programs+=("$program")
        names+=("$(basename "$file" .txt)")
    done
    : >"$out/instances.tsv"
    for i in "${!paths[@]}"; do
        local key=${names[$i]} count
        count=$(printf '%s\n' "${names[@]}" | grep -cxF -- "$key")
        [ "$count" -eq 1 ] || key=$key.$((i + 1))
        printf '%s\t%s\t%s\n' "$key" "${programs[$i]}" "${paths[$i]}" >>"$out/instances.tsv"
    done
}

instance_count() { wc -l <"$out/instances.tsv"; }

# --- One run -------------------------------------------------------------------

# Runs program on instance with n customers, v vehicles (with the benchmark's
# settings file, when it has one); leaves the program's output, its results
# file and its solution (solution.json, for fleet-check) in a folder of its own
# and prints that folder.
run_once() {
    local program=$1 file=$2 key=$3 n=$4 v=$5
    local dir=$out/runs/$key-n$n-v$v
    local set=()
    [ -f "$out/run.set" ] && set=(--set "$out/run.set")
    # Each run gets its share of the cores, not all of them, so that tables
    # made with other -j stay comparable.
    [ -e "$out/bin/$program.threads" ] && set+=(--threads "${threads:-1}")
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && FLEET_SCIP_STATISTICS=1 "$out/bin/$program" "${set[@]}" \
        --solution solution.json "$file" "$n" "$v" "$limit" </dev/null >output.txt 2>&1) || true
    printf '%s\n' "$dir"
}

# The results line of a run folder: the last line of its results file that is
# not the header (a run that stopped early has none).
results_line() {
    local f
    f=$(ls "$1"/Branch-and-Price-*-results-date-*.txt 2>/dev/null | head -1)
    [ -n "$f" ] && awk -F'\t' '$1 ~ /^[0-9]+$/ { line = $0 } END { if (line != "") print line }' "$f"
}

# "nodes priced-columns pricing-seconds" from SCIP's statistics in a run's output:
# the columns that the pricer made, the starting solution's not among them.
run_statistics() {
    awk '
        /^Pricers[[:space:]]*:/ { inpricers = 1; next }
        inpricers && /^[^ ]/ { inpricers = 0 }
        inpricers && !/problem variables/ {
            sub(/^[^:]*:/, ""); split($0, f, " "); pricing += f[1]; priced += f[4]
        }
        /^[[:space:]]*nodes \(total\)[[:space:]]*:/ { sub(/^[^:]*:/, ""); nodes = $1 }
        END {
            printf "%s %s %s\n", (nodes == "" ? "-" : nodes), (priced == "" ? "-" : priced),
                   (pricing == "" ? "-" : pricing)
        }' "$1/output.txt"
}

# --- One instance --------------------------------------------------------------

# Solves instance $1 (its line in instances.tsv, from 1) and writes its table
# row to $out/rows/$1.tsv. The fleet sizes of the search are run one after the
# other.
solve_instance() {
    local index=$1 key program file n capacity demand v tried="" dir line info
    IFS=$'\t' read -r key program file < <(sed -n "${index}p" "$out/instances.tsv")
    read -r n capacity demand < <(instance_facts "$file")

    if [ -n "$fixed_vehicles" ]; then
        v=$fixed_vehicles
    elif [ "${capacity:-0}" -gt 0 ] 2>/dev/null; then
        v=$(((demand + capacity - 1) / capacity))
        [ "$v" -ge 1 ] || v=1
    else
        v=1
    fi

    while :; do
        printf 'bench: %s  %s customers, %s vehicles, %s s\n' "$(basename "$file")" "$n" "$v" \
            "$limit" >&2
        dir=$(run_once "$program" "$file" "$key" "$n" "$v")
        line=$(results_line "$dir" || true)
        tried="${tried:+$tried,}$v"
        info=$(printf '%s' "$line" | cut -f7)
        if [ -z "$fixed_vehicles" ] && [ "$info" = "infeasible" ] && [ "$v" -lt "$n" ]; then
            v=$((v + 1))
            continue
        fi
        break
    done

    local elapsed objective gap status nodes priced pricing
    if [ -n "$line" ]; then
        elapsed=$(printf '%s' "$line" | cut -f4)
        objective=$(printf '%s' "$line" | cut -f5)
        gap=$(printf '%s' "$line" | cut -f6)
        status=$(printf '%s' "$line" | cut -f7)
        [ -n "$status" ] || status=optimal
    else
        elapsed=- objective=- gap=- status="no results line"
    fi
    read -r nodes priced pricing < <(run_statistics "$dir")
    mkdir -p "$out/rows"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(basename "$file")" \
        "$program" "$n" "$v" "$limit" "$elapsed" "$objective" "$gap" "$status" "$nodes" \
        "$priced" "$pricing" "$tried" >"$out/rows/$index.tsv.part"
    mv "$out/rows/$index.tsv.part" "$out/rows/$index.tsv"
}

# --- The tables ----------------------------------------------------------------

# bench.tsv and bench.md from the rows, in the order of instances.tsv. An
# instance without a row (its work was stopped before the end) keeps its place
# with the status "no row". Every row gets its comparison with the known optima
# (known_optimum_column).
write_tables() {
    local tsv=$out/bench.tsv md=$out/bench.md index=0 key program file
    {
        printf '%s\n' "$bench_header"
        while IFS=$'\t' read -r key program file; do
            index=$((index + 1))
            if [ -f "$out/rows/$index.tsv" ]; then
                cat "$out/rows/$index.tsv"
            else
                printf '%s\t%s\t-\t-\t%s\t-\t-\t-\tno row\t-\t-\t-\t-\n' "$(basename "$file")" \
                    "$program" "$limit"
            fi
        done <"$out/instances.tsv"
    } | known_optimum_column >"$tsv"

    # Markdown copy of the TSV.
    awk -F'\t' '
        NR == 1 { row = "|"; rule = "|"
                  for (i = 1; i <= NF; i++) { row = row " " $i " |"; rule = rule " --- |" }
                  print row; print rule; next }
        { row = "|"; for (i = 1; i <= NF; i++) row = row " " $i " |"; print row }' "$tsv" >"$md"
}

# The table of known optima of the folder; a folder prepared before there was
# one is compared with the project's.
optima_table() {
    if [ -f "$out/optima.tsv" ]; then
        printf '%s\n' "$out/optima.tsv"
    else
        printf '%s\n' "$project/bench/optima.tsv"
    fi
}

# Adds the column known_optimum to the table on standard input (header first):
# for an optimal row, "same" when the table of known optima holds its instance
# file name, customers and vehicles with the same objective, "new" when it holds
# no such line, and "CHANGED: X" (X the table's objective) when the objectives
# differ; "-" for a row that is not optimal. Objectives are the same when they
# agree to 6 significant digits, the precision of the results line.
known_optimum_column() {
    awk -F'\t' -v OFS='\t' -v table="$(optima_table)" '
        function six(x) { return sprintf("%.6g", x + 0) }
        BEGIN {
            while ((getline line < table) > 0)
                if (++lines > 1 && split(line, f, "\t") == 4)
                    known[f[1] "\t" f[2] "\t" f[3]] = f[4]
        }
        NR == 1 { print; next }
        {
            k = $1 "\t" $3 "\t" $4
            if ($9 != "optimal") mark = "-"
            else if (!(k in known)) mark = "new"
            else if ($7 ~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/ && six($7) == six(known[k])) mark = "same"
            else mark = "CHANGED: " known[k]
            print $0, mark
        }'
}

# Prints a line on standard error for every row of bench.tsv whose optimum
# differs from the known one, and fails when there is one.
report_changed_optima() {
    awk -F'\t' '
        FNR > 1 && $14 ~ /^CHANGED: / {
            was = $14; sub(/^CHANGED: /, "", was)
            printf "bench: OPTIMUM CHANGED: %s %s %s: %s in the table, %s now\n",
                $1, $3, $4, was, $7
            changed++
        }
        END { exit changed > 0 }' "$out/bench.tsv" >&2
}
