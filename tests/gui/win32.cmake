# The Win32 window's tests under wine on a virtual X screen.
