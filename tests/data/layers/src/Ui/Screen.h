// A screen's header.
#pragma once
