@echo off
echo Contoso Widget 2.4.1: %1
