; The Windows installer: copies the program folder laid out by package.sh to
; Program Files, adds the Start menu entry and the desktop shortcut
; "Pelvanti系统", the statistics file type .vrdq and the entry among the
; installed programs; its uninstaller takes all of it away again, with what the
; program registered for the user itself. Built by package.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=.. -DSTAGE=.. -DOUTFILE=.. -DICON=.. pelvanti.nsi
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

!define PRODUCT "Pelvanti"
!define DISPLAY_NAME "Pelvanti系统"
!define PUBLISHER "Zelmaro科技"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelvanti"
; The statistics file type, as the program itself registers it for the user.
!define EXTENSION ".vrdq"
!define FILE_TYPE "movrelanfile"
!define FILE_TYPE_NAME "Pelvanti汇总表格文件"
!define OPEN_VERB "qor"
!define CONTEXT_ENTRY "tremvox"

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
!define MUI_FINISHPAGE_RUN "$INSTDIR\pelvanti.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${DISPLAY_NAME}"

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
    WriteRegStr HKLM "Software\Classes\${FILE_TYPE}\shell" "" "${OPEN_VERB}"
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

; What the program registered for the user who runs the uninstaller: the file
; type, the "open with" entry of spreadsheets and the desktop shortcut.
!macro RemoveUserRegistration
    DeleteRegKey HKCU "Software\Classes\${FILE_TYPE}"
    ReadRegStr $0 HKCU "Software\Classes\${EXTENSION}" ""
    ${If} $0 == "${FILE_TYPE}"
        DeleteRegKey HKCU "Software\Classes\${EXTENSION}"
    ${EndIf}
    DeleteRegKey HKCU "Software\Classes\*\shell\${CONTEXT_ENTRY}"
    !insertmacro RemoveSheetEntry ".xls"
    !insertmacro RemoveSheetEntry ".xlsx"
    !insertmacro RemoveSheetEntry ".xlt"
    !insertmacro RemoveSheetEntry ".xltx"
    !insertmacro RemoveSheetEntry ".xlsm"
    !insertmacro RemoveSheetEntry ".xltm"
    !insertmacro RemoveSheetEntry ".et"
    !insertmacro RemoveSheetEntry ".ett"
!macroend
!macro RemoveSheetEntry ext
    DeleteRegKey HKCU "Software\Classes\SystemFileAssociations\${ext}\shell\${CONTEXT_ENTRY}"
    DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations\${ext}\shell"
    DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations\${ext}"
    DeleteRegValue HKCU "Software\Classes\${ext}\OpenWithProgids" "${FILE_TYPE}"
    DeleteRegKey /ifempty HKCU "Software\Classes\${ext}\OpenWithProgids"
    DeleteRegKey /ifempty HKCU "Software\Classes\${ext}"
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
