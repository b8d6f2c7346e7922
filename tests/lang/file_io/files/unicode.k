// Grüße, 漢字: a program file in UTF-8
comment
Grüße aus München, 漢字
endcomment
function hallo
## Grüßt in UTF-8: "Grüße 漢字"
  return "Grüße 漢字"
endfunction
