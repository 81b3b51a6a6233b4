# Builds the solver of one case from the unit list of its FLUXMARE.mak
# (run by scripts/build-case.sh, which sets every variable below).
#   CASE   the case directory, holding FLUXMARE.mak
#   SRC    the solver's sources (src/solver)
#   OBJ    the object cache of this set of compile options
#   STAMP  a file of the case whose date is that of the last change of
#          option set, so that a new set relinks the program
#   CXX, CXXFLAGS, LDFLAGS
# Objects are compiled once per option set and shared by every case that
# lists them; each has a dependency file, so an edited header recompiles
# exactly the units that include it.

include $(CASE)/FLUXMARE.mak

CASE_OBJECTS := $(addprefix $(OBJ)/,$(objects))

.DEFAULT_GOAL := $(CASE)/FLUXMARE_3D

# Linked under a temporary name and moved into place: a running or
# starting solver never sees half a program.
$(CASE)/FLUXMARE_3D: $(CASE_OBJECTS) $(CASE)/FLUXMARE.mak $(STAMP)
	@echo "  linking $@"
	$(CXX) $(CXXFLAGS) $(LDFLAGS) -o $(CASE)/.FLUXMARE_3D.$$$$ $(CASE_OBJECTS) && mv -f $(CASE)/.FLUXMARE_3D.$$$$ $@

# Written under a temporary name, so an interrupted compile leaves no
# object that looks complete.
$(OBJ)/%.o: $(SRC)/%.cpp
	@echo "  compiling $*"
	$(CXX) $(CXXFLAGS) -MMD -MP -MF $(OBJ)/$*.d -MT $@ -c $< -o $@.tmp
	mv -f $@.tmp $@

-include $(CASE_OBJECTS:.o=.d)
