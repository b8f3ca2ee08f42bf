# Removes what a test run leaves: the results its processes shared
# (CACHE_DIR) and the temporary folders of processes that did not get to
# remove their own (SCRATCH_PREFIX + process id).
file(REMOVE_RECURSE "${CACHE_DIR}")
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(temp "$ENV{TMPDIR}")
else()
  set(temp /tmp)
endif()
file(GLOB leftovers LIST_DIRECTORIES true "${temp}/${SCRATCH_PREFIX}*")
if(leftovers)
  file(REMOVE_RECURSE ${leftovers})
endif()
