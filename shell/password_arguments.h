// Passwords given on the command line ("-w secret", "ftp://user:secret@host/")
// are blotted out in the process's own argument memory, so that
// /proc/PID/cmdline and ps show x's instead for the rest of the run.
//
// Thread rule: called once, at start-up, after the arguments were copied.
#pragma once

namespace ferrix::shell {

// Overwrites with 'x' the value after every argument beginning "-w" (except
// "-", which reads the password from standard input) and the password of
// every FTP URL among `arguments[1..count-1]`.
void HidePasswordArguments(int count, char** arguments);

}  // namespace ferrix::shell
