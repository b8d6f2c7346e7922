1+1
// A byte-order mark that begins the input marks it as UTF-8 and is
// skipped without a word (one that begins a later line is refused).
"ä"
