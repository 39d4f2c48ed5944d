# cmake -DGROFF=... -DPAGE=welkor.1 -DNOTE=note.txt -DOUT=welkor.txt -P WelkorManualText.cmake
# The manual page as plain text for Windows: NOTE, then the page rendered
# by groff without overstrikes, all with CR LF line ends.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
                OUTPUT_VARIABLE page RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
file(READ ${NOTE} note)
string(REPLACE "\r\n" "\n" text "${note}\n${page}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
