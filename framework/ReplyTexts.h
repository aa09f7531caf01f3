// The three tables that turn reply codes into the user's texts (GBK). Table A is applied by the connection to
// every reply; table B serves the safe-box requests, table C the silver reward. A and C leave the text as it was
// for a code they do not list; B gives its general failure text for every other code.
#pragma once

#include <string>

// Table A: the text of a reply code, or the text unchanged.
void GetRequestErrorText(std::string& text, int code);

// Table B: the text of a safe-box reply code, "操作失败！" for every code it does not list.
void GetOperationErrorText(std::string& text, int code);

// Table C: the text of a reply code of the silver reward, or the text unchanged.
void GetServerErrorText(std::string& text, int code);
