@ECHO OFF
ECHO * . * . * . * . * . * . *
ECHO  STARFIELD 1.0 is installed.
ECHO * . * . * . * . * . * . *
