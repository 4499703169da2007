# Joins the help's topic pages into the one help file the program opens:
#   cmake -DTOPICS=topics.txt -DPAGES=pages -DOUTPUT=zn4_ce.htp -P BuildHelp.cmake
# Each topic becomes an anchor with its title and text; the contents topic
# also lists every other topic. A topic without its page stops the build.
file(STRINGS ${TOPICS} lines)
set(contents "")
set(body "")
set(first TRUE)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(FIND "${line}" "|" bar)
  string(SUBSTRING "${line}" 0 ${bar} topic)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${line}" ${after} -1 title)
  set(page ${PAGES}/${topic}.html)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "help topic ${topic} has no page ${page}")
  endif()
  file(READ ${page} text)
  if(first)
    set(contents_topic ${topic})
    set(contents_title "${title}")
    set(contents_text "${text}")
    set(first FALSE)
  else()
    string(APPEND contents "<li><a href=\"#${topic}\">${title}</a></li>\n")
    # The anchor before the heading: a jump to the topic shows its title.
    string(APPEND body "<hr>\n<a name=\"${topic}\"></a>\n<h2>${title}</h2>\n${text}"
                       "<p><a href=\"#${contents_topic}\">Contents</a></p>\n")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new
  "<html>\n<head><title>Talvorn Help</title></head>\n<body>\n"
  "<h2><a name=\"${contents_topic}\"></a>Talvorn Help: ${contents_title}</h2>\n${contents_text}"
  "<ul>\n${contents}</ul>\n${body}</body>\n</html>\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
