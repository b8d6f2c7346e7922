// Grüße aus München: a program file of code page 1252
comment
Grüße aus München
endcomment
function gruss
## Grüßt auf Deutsch: "Grüße"
  return "Grüße"
endfunction
