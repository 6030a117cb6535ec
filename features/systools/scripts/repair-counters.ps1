# Rebuilds the performance counter settings and registers them with WMI again. The tools report
# failure only through their exit codes, which land on standard error.
lodctr.exe /R | Out-Null
if ($LASTEXITCODE -ne 0) { [Console]::Error.WriteLine('lodctr.exe /R: exit code ' + $LASTEXITCODE) }
winmgmt.exe /resyncperf | Out-Null
if ($LASTEXITCODE -ne 0) { [Console]::Error.WriteLine('winmgmt.exe /resyncperf: exit code ' + $LASTEXITCODE) }
