@ECHO OFF
:top
IF "%1"=="" GOTO done
ECHO [%1] >> C:\OUT.TXT | MORE < IN
SHIFT
GOTO top
:done
FOR %%F IN (*.TXT) DO TYPE %%F
