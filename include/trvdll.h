/*
 * The engine's public C interface: the records that hosts and viewer plug-ins
 * exchange with the engine, and the exported functions. Plain C, so that
 * hosts written in C compile against it unchanged.
 */
#ifndef TRVDLL_H
#define TRVDLL_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define TRV_EXPORT __attribute__((visibility("default")))
#else
#define TRV_EXPORT
#endif

/* The calling-convention split of the original platform has no meaning on
 * x86_64 Linux; the marker stays so that both function families read alike. */
#define TRV_STDCALL

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* TRVDLL_H */
