# The names the program and its Windows installer register with the desktop
# shell, kept here only: src/platform/shell_names.h.in gives them to the
# program, tools/windows/shell_names.nsh.in to the installer and its
# uninstaller, so that what one writes the other finds and removes.
set(PELVANTI_DISPLAY_NAME "Pelvanti系统")      # menu entries, shortcuts, the open verb's caption
set(PELVANTI_PUBLISHER "Zelmaro科技")
set(PELVANTI_APPLICATION_ID "pelvanti")        # desktop entries, icons; the sheets' program id starts with it
set(PELVANTI_CONTEXT_ENTRY "tremvox")          # the context-menu entry of every file
set(PELVANTI_CONTEXT_CAPTION "Pelvanti")
set(PELVANTI_EXTENSION ".vrdq")                # the statistics file
set(PELVANTI_FILE_TYPE "movrelanfile")
set(PELVANTI_FILE_TYPE_NAME "Pelvanti汇总表格文件")
set(PELVANTI_OPEN_VERB "qor")                  # the program's own verb, beside "open"
# Spreadsheets that list the program under "open with".
set(PELVANTI_SHEET_EXTENSIONS .xls .xlsx .xlsm .xlt .xltx .xltm .et .ett)
