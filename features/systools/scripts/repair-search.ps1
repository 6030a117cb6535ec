# Restarts the Windows Search service.
Stop-Service WSearch -Force -ErrorAction SilentlyContinue
Start-Service WSearch -ErrorAction Stop
