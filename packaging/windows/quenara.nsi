; The Windows installer, made by Debian's makensis from the installed tree
; (the `installer` target of the Windows build, tools/windows/windows.cmake):
;   makensis -DVERSION=13.9 -DSTAGE=DIR -DICON=quenara.ico -DOUTFILE=quenara-13.9-setup.exe quenara.nsi
; It installs for every user of the machine, under Program Files, with
; administrator rights: the accounting system that starts the program is
; installed for the whole machine, and any of its users may open Quenara
; from it. The tree is the zip's: bin\ beside share\, where the programs find
; the templates. Silent with /S (the uninstaller too).
; A 64-bit installer, as the programs are: it needs no 32-bit layer of Windows.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinVer.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenara"
!define MENU_FOLDER "$SMPROGRAMS\Quenara"

Name "Quenara ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quenara"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "Quenara ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_TEXT "Quenara quedó instalado en $INSTDIR.$\r$\n$\r$\nEl programa no se abre desde el menú Inicio: lo arranca el sistema contable con el código de la empresa (por ejemplo bin\quenara.exe EMP01), desde su carpeta de instalación. La entrada «Quenara - Manual de usuario» del menú Inicio abre el manual."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

Function .onInit
    SetShellVarContext all
    ; The programs need 64-bit Windows 8 or later.
    ${IfNot} ${RunningX64}
    ${OrIfNot} ${AtLeastWin8}
        MessageBox MB_ICONSTOP "Quenara necesita Windows 8 o posterior, de 64 bits." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\desinstalar.exe"

    ; The Start-menu entry opens the manual: the program itself is started by
    ; the accounting system, in its launch folder, with the company's code.
    CreateDirectory "${MENU_FOLDER}"
    CreateShortcut "${MENU_FOLDER}\Quenara - Manual de usuario.lnk" "$WINDIR\notepad.exe" \
        '"$INSTDIR\share\doc\quenara\manual\manual.md"' "$INSTDIR\bin\quenara.exe" 0 SW_SHOWNORMAL "" \
        "El sistema contable arranca Quenara con el código de la empresa (bin\quenara.exe EMP01). Este acceso abre el manual."

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quenara ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quenara"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\quenara.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    ; Only what the installer put there: the folder is removed when nothing
    ; of the user's is left in it.
    RMDir /r "$INSTDIR\bin"
    RMDir /r "$INSTDIR\share"
    Delete "$INSTDIR\LEAME.txt"
    Delete "$INSTDIR\desinstalar.exe"
    RMDir "$INSTDIR"
    Delete "${MENU_FOLDER}\Quenara - Manual de usuario.lnk"
    RMDir "${MENU_FOLDER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
