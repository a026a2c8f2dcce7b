/*
 * Holds one function that returns zero and touches no state.
 */
namespace vantrel::standin {
int placeholder() { return 0; }
}
