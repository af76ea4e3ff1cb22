# cmake -DPROGRAM=<built executable> -DNAME=<installed name> -DSUMMARY=<one line>
#       -DVERSION=<version> -DOUT=<page.1.gz> [-DSUBCOMMANDS="a;b"] -P man_page.cmake
#
# Writes the program's manual page from its own --help, under the name it is
# installed as (its synopsis too), compressed as Debian wants it (gzip -9n: no name, no time).
# With SUBCOMMANDS, each one's --help becomes a section of its own.
get_filename_component(work ${OUT} DIRECTORY)
set(work ${work}/${NAME}.d)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/bin)
# The program started under its installed name (it calls itself what it was
# started as), through a filter that gives help2man the usage line it looks for
# ("Usage:") to make the synopsis from.
file(CREATE_LINK ${PROGRAM} ${work}/bin/${NAME} SYMBOLIC)
file(WRITE ${work}/${NAME} "#!/bin/sh
out=$(\"${work}/bin/${NAME}\" \"$@\" 2>&1)
status=$?
printf '%s\\n' \"$out\" | sed 's/^usage: /Usage: /'
exit $status
")
file(CHMOD ${work}/${NAME} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(include_args "")
if(SUBCOMMANDS)
  set(text "[COMMANDS]\n")
  foreach(command IN LISTS SUBCOMMANDS)
    execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${NAME} ${command} --help failed (${status})")
    endif()
    string(REGEX REPLACE "\\\\" "\\\\e" help "${help}")
    string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
    string(APPEND text ".TP\n.B ${command}\n.nf\n${help}\n.fi\n")
  endforeach()
  file(WRITE ${work}/commands.h2m "${text}")
  set(include_args --include=${work}/commands.h2m)
endif()

execute_process(
  COMMAND help2man --no-info --no-discard-stderr --section=1 --version-string=${VERSION}
          --name=${SUMMARY} ${include_args} --output=${work}/${NAME}.1 ${work}/${NAME}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not write the page of ${NAME} (${status})")
endif()
# Each line of an option's text stays a line, as in --help: the choices of
# --scaling or --present, one a line, are not run together into one paragraph.
execute_process(
  COMMAND perl -pi -e
          "if (/^\\.(TP|IP)$/) { $s = $1 eq 'TP' ? 1 : 2 } elsif (/^\\./) { $s = 0 } elsif ($s == 1) { $s = 2 } elsif ($s == 2) { $s = 3 } elsif ($s == 3) { $_ = \".br\\n$_\" }"
          ${work}/${NAME}.1
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "perl could not keep the option lines of the page of ${NAME} (${status})")
endif()
execute_process(COMMAND gzip -9n -c ${work}/${NAME}.1 OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on the page of ${NAME}")
endif()
