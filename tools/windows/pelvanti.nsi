; The Windows installer: copies the program folder laid out by package.sh to
; Program Files, adds the Start menu entry and the desktop shortcut
; "Pelvanti系统", the statistics file type .vrdq and the entry among the
; installed programs; its uninstaller takes all of it away again, with what the
; program registered for the user itself. Built by package.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=.. -DSTAGE=.. -DOUTFILE=.. -DFILELIST=.. -DSHELL_NAMES=.. -DICON=.. pelvanti.nsi
; SHELL_NAMES (shell_names.nsh, made by the build) names what the program
; registers with the shell, from the list the program itself is built with.
; Silent: setup.exe /S [/D=folder], uninstall.exe /S.

; A 64-bit installer: the program runs on 64-bit Windows only, and so the
; installer runs where the program can (and under a 64-bit-only Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS Win10

!include "MUI2.nsh"
!include "x64.nsh"
!include "WinVer.nsh"

!include "${SHELL_NAMES}"
!define PRODUCT "Pelvanti"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelvanti"

Name "${DISPLAY_NAME}"
Caption "${DISPLAY_NAME} ${VERSION} 安装"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${DISPLAY_NAME} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "${DISPLAY_NAME}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${DISPLAY_NAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "欢迎安装 ${DISPLAY_NAME}"
!define MUI_WELCOMEPAGE_TEXT "本向导将在这台电脑上安装 ${DISPLAY_NAME} ${VERSION}：由打卡记录统计考勤结果与加班工资。$\r$\n$\r$\n需要 64 位 Windows 10 或 Windows 11。$\r$\n$\r$\n单击 [下一步(N)] 继续。"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${DISPLAY_NAME}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsTheClerk

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
    ${IfNot} ${RunningX64}
    ${OrIfNot} ${AtLeastWin10}
        MessageBox MB_ICONSTOP|MB_OK "${DISPLAY_NAME} 需要 64 位 Windows 10 或 Windows 11。" /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; The installer runs elevated; the program it starts from its last page must
; not, or its per-user registration and data would go to the administrator
; and drag and drop from Explorer would be refused. Explorer starts it as the
; user who is logged on.
Function RunAsTheClerk
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\pelvanti.exe"'
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "${DISPLAY_NAME}" SecMain
    SectionIn RO
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${DISPLAY_NAME}.lnk" "$INSTDIR\pelvanti.exe" "" "$INSTDIR\pelvanti.exe" 0
    CreateShortCut "$DESKTOP\${DISPLAY_NAME}.lnk" "$INSTDIR\pelvanti.exe" "" "$INSTDIR\pelvanti.exe" 0

    ; Statistics files open in the program, with its icon.
    WriteRegStr HKLM "Software\Classes\${EXTENSION}" "" "${FILE_TYPE}"
    WriteRegStr HKLM "Software\Classes\${FILE_TYPE}" "" "${FILE_TYPE_NAME}"
    WriteRegStr HKLM "Software\Classes\${FILE_TYPE}\DefaultIcon" "" '"$INSTDIR\pelvanti.exe",0'
    ; "open" is the default verb, which the shell and other programs ask for.
    WriteRegStr HKLM "Software\Classes\${FILE_TYPE}\shell" "" "open"
    WriteRegStr HKLM "Software\Classes\${FILE_TYPE}\shell\open\command" "" '"$INSTDIR\pelvanti.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\${FILE_TYPE}\shell\${OPEN_VERB}" "" "${DISPLAY_NAME}"
    WriteRegStr HKLM "Software\Classes\${FILE_TYPE}\shell\${OPEN_VERB}\command" "" '"$INSTDIR\pelvanti.exe" "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\pelvanti.exe",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SecMain} $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes KEY when nothing is left in it: no value (not even the default
; one) and no key below it. What another program keeps there stays.
!macro DeleteKeyIfBare ROOT KEY
    ClearErrors
    EnumRegValue $1 ${ROOT} "${KEY}" 0
    ${If} ${Errors}
        EnumRegKey $1 ${ROOT} "${KEY}" 0
        ${If} $1 == ""
            DeleteRegKey ${ROOT} "${KEY}"
        ${EndIf}
    ${EndIf}
!macroend

; What the program registered for the user who runs the uninstaller: the file
; type, the context-menu entry of every file and the "open with" entry of
; spreadsheets (as the program's "清除右键关联" removes it, and the keys above
; them that only held them).
!macro RemoveUserRegistration
    DeleteRegKey HKCU "Software\Classes\${FILE_TYPE}"
    ReadRegStr $0 HKCU "Software\Classes\${EXTENSION}" ""
    ${If} $0 == "${FILE_TYPE}"
        DeleteRegKey HKCU "Software\Classes\${EXTENSION}"
    ${EndIf}
    DeleteRegKey HKCU "Software\Classes\*\shell\${CONTEXT_ENTRY}"
    !insertmacro DeleteKeyIfBare HKCU "Software\Classes\*\shell"
    !insertmacro DeleteKeyIfBare HKCU "Software\Classes\*"
    DeleteRegKey HKCU "Software\Classes\${SHEET_PROGRAM_ID}"
    !insertmacro ForEachSheetExtension RemoveSheetEntry
!macroend
!macro RemoveSheetEntry EXT
    DeleteRegValue HKCU "Software\Classes\${EXT}\OpenWithProgids" "${SHEET_PROGRAM_ID}"
    !insertmacro DeleteKeyIfBare HKCU "Software\Classes\${EXT}\OpenWithProgids"
    !insertmacro DeleteKeyIfBare HKCU "Software\Classes\${EXT}"
!macroend

Section "Uninstall"
    Delete "$SMPROGRAMS\${DISPLAY_NAME}.lnk"
    Delete "$DESKTOP\${DISPLAY_NAME}.lnk"
    ; The shortcut the program itself puts on the user's desktop.
    SetShellVarContext current
    Delete "$DESKTOP\${DISPLAY_NAME}.lnk"
    SetShellVarContext all

    DeleteRegKey HKLM "Software\Classes\${FILE_TYPE}"
    ReadRegStr $0 HKLM "Software\Classes\${EXTENSION}" ""
    ${If} $0 == "${FILE_TYPE}"
        DeleteRegKey HKLM "Software\Classes\${EXTENSION}"
    ${EndIf}
    !insertmacro RemoveUserRegistration
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The files as installed; the clerks' data lives elsewhere (%APPDATA%)
    ; and stays.
!include "${FILELIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
