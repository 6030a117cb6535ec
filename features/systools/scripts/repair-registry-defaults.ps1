# Backs up the current user's Explorer and System policy keys into the folder %1 (one .reg file
# per key that exists), then deletes the policy values that lock the user out of Task Manager,
# the registry editor, the command prompt, the Control Panel, Run, context menus and folder
# options. A failed backup stops the script before anything is deleted.
$dir = '%1'
New-Item -ItemType Directory -Path $dir -Force -ErrorAction Stop | Out-Null
foreach ($k in @('Explorer', 'System')) {
if (Test-Path ('Registry::HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\' + $k)) {
& (Join-Path $env:WINDIR 'System32\reg.exe') export ('HKCU\Software\Microsoft\Windows\CurrentVersion\Policies\' + $k) (Join-Path $dir ($k + '.reg')) /y | Out-Null
if ($LASTEXITCODE -ne 0) { throw ('reg export failed: ' + $k) }
}
}
Remove-ItemProperty -Path 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer' -Name NoControlPanel, NoRun, NoViewContextMenu, NoFolderOptions -ErrorAction SilentlyContinue
Remove-ItemProperty -Path 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Policies\System' -Name DisableTaskMgr, DisableRegistryTools, DisableCMD -ErrorAction SilentlyContinue
