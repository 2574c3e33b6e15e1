# A build of the tests under sanitizers, in a folder of its own:
#   cmake -S . -B build-asan -DNIVRA_SANITIZE=address,undefined
#   cmake -S . -B build-tsan -DNIVRA_SANITIZE=thread
# Any report ends the test at once (no recovery), so ctest sees it fail.
set(NIVRA_SANITIZE "" CACHE STRING "Sanitizers for a test build (address,undefined or thread)")

if(NIVRA_SANITIZE)
  # -O1 keeps the run quick while the reports still point at the right lines.
  add_compile_options(-fsanitize=${NIVRA_SANITIZE} -fno-sanitize-recover=all
    -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=${NIVRA_SANITIZE})
  if(NIVRA_SANITIZE MATCHES "undefined")
    # WebKit's JavaScriptCore is built without RTTI and calls inline library
    # code (shared_ptr's release) that the test binaries provide; the type
    # check then fails on every one of its objects, and a fatal check cannot
    # be suppressed. Every other UBSan check stays on.
    add_compile_options(-fno-sanitize=vptr)
    add_link_options(-fno-sanitize=vptr)
  endif()
endif()
