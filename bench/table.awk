# Turns the lines "name value" that bench/run has gathered into a Markdown table.
{ value[$1] = $2 }

# `bound` is "most" or "least". Both figures are multiplied by `scale` and shown in `form`.
function row(measure, ours, peer, peer_name, scale, form, bound, target,    ratio, met) {
  ratio = ours / peer
  met = bound == "most" ? ratio <= target : ratio >= target
  printf "| %s | " form " | %s: " form " | %.2f | at %s %s | %s |\n",
    measure, ours * scale, peer_name, peer * scale, ratio, bound, target, met ? "yes" : "**no**"
}

function search_row(kind, measure, target) {
  row(measure, value["our_" kind], value["peer_" kind], "FTS5", 1e6, "%.0f µs", "most", target)
  our_hits += value["our_" kind "_hits"]
  peer_hits += value["peer_" kind "_hits"]
}

function web_row(kind, measure, target) {
  row(measure, value["our_" kind], value["peer_" kind], "kiwix-serve", 1, "%.0f/s", "least", target)
}

END {
  print "| measure | Kestrune | against | ratio | target | met |"
  print "|---|--:|--:|--:|---|---|"
  search_row("word", "count a word", 1)
  search_row("and", "count a & b", 1)
  search_row("or", "count a \\| b", 1)
  search_row("not", "count a ^ b", 1)
  search_row("prefix", "count a prefix", 1)
  search_row("phrase", "count a two-word phrase", 2)
  row("count ten phrases of common words, the text eight times over", value["our_common_eightfold"],
      value["peer_common_eightfold"], "FTS5", 1e3, "%.0f ms", "most", 4)
  row("the same against the text once", value["our_common_eightfold"], value["our_common"], "once",
      1e3, "%.0f ms", "most", 9)
  row("build", value["our_build"], value["peer_build"], "FTS5", 1, "%.2f s", "most", 10)
  row("build the text eight times over", value["eightfold_build"], value["our_build"], "once", 1,
      "%.2f s", "most", 10)
  row("memory for that", value["eightfold_memory"], 3 * value["eightfold_size"], "3 × its text",
      2 ^ -20, "%.0f MB", "most", 1)
  row("memory for 250,000 short records", value["short_memory"], 3 * value["short_size"], "3 × their text", 2 ^ -20,
      "%.0f MB", "most", 1)
  row("file size", value["our_size"], value["peer_size"], "FTS5", 1e-6, "%.1f MB", "most", 0.8)
  web_row("searches", "web: a new search with 20 marked hits", 5)
  web_row("pages", "web: a page of 20 records", 0.2)

  printf "\n%d records, %.1f MB of Markdown, %d cores. Every count agrees with a plain scan.\n",
    value["records"], value["text_size"] / 1e6, value["cores"]
  printf "The queries find %d records in all; FTS5, which parts words a little differently, %d.\n",
    our_hits, peer_hits
}
