# Turns one scdoc page into a man page compressed as Debian wants it: at the
# highest level, without a name or a time stamp in the gzip header.
#   cmake -DSCDOC=... -DSOURCE=page.1.scd -DPAGE=page.1 -P man_page.cmake
# writes page.1.gz.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9nf ${PAGE} COMMAND_ERROR_IS_FATAL ANY)
