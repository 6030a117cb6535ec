# Empties a stuck print queue and starts the print spooler again.
Stop-Service Spooler -Force -ErrorAction SilentlyContinue
Remove-Item -Path "$env:WINDIR\System32\spool\PRINTERS\*" -Force -ErrorAction SilentlyContinue
Start-Service Spooler -ErrorAction Stop
