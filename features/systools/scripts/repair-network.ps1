# Flushes the DNS resolver cache and resets the Winsock catalogue. The tools report failure only
# through their exit codes, which land on standard error.
ipconfig /flushdns | Out-Null
if ($LASTEXITCODE -ne 0) { [Console]::Error.WriteLine('ipconfig /flushdns: exit code ' + $LASTEXITCODE) }
netsh winsock reset | Out-Null
if ($LASTEXITCODE -ne 0) { [Console]::Error.WriteLine('netsh winsock reset: exit code ' + $LASTEXITCODE) }
