#pragma once

#include "cli/strip_converter.h"
#include "picture/strip_decoder.h"

namespace tonquil {

// Decodes the picture strip by strip on this thread while another thread converts and writes
// the strips before it, so memory stays a few strips whatever the picture's size. Where the
// decoder offers raw strips (most JPEGs), their developing into pixels moves to the converting
// thread too, as decoding is the longer part. The decoder's header must have been read. A
// failure on either side stops both and is thrown here; what was written by then stays written.
void ConvertStreamed(StripDecoder& decoder, StripConverter& converter);

// The same on this thread alone: a strip decoded, then converted, and the next.
void ConvertOnThisThread(StripDecoder& decoder, StripConverter& converter);

}  // namespace tonquil
