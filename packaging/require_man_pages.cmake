# Run by cpack before it packs: the package holds a man page for each
# program, which a build without scdoc does not have.
if(NOT CPACK_Q417_SCDOC)
  message(FATAL_ERROR "the package needs the man pages, which this build left out for want of scdoc: "
                      "install scdoc, configure and build again")
endif()
