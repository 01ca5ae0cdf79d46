# Start-up settings for the MPI runtime under Debian's SCIP. Sourced by ./dev
# and the benchmark scripts; tools/publish-program copies these lines into the
# launchers in bin/.
#
# Debian's SCIP links Ipopt, Ipopt links the MPI build of MUMPS, and Ipopt
# starts Open MPI from a library constructor, before main, and stops it at the
# end. The programs never use MPI, but with the runtime's defaults that costs
# more than a second per process: UCX patches the memory functions at load
# time, and the libfabric transports that Open MPI opens sleep when they
# close. These settings keep the runtime to one process: Open MPI's own
# point-to-point layer over the in-process transport, and neither UCX nor Open
# MPI hooking the memory functions (Open MPI's hooks also break the address
# sanitizer at start-up). A value that the caller has set wins; on a SCIP
# without MPI they do nothing.
: "${OMPI_MCA_pml:=ob1}" "${OMPI_MCA_btl:=self}" "${UCX_MEM_EVENTS:=no}" "${OMPI_MCA_memory:=^patcher}"
export OMPI_MCA_pml OMPI_MCA_btl UCX_MEM_EVENTS OMPI_MCA_memory

# UCX takes SIGHUP at start-up for a debug mode that turns on its trace output;
# the programs' own handler, set before the libraries start, makes SIGHUP a stop
# and must keep it.
: "${UCX_DEBUG_SIGNO:=0}"
export UCX_DEBUG_SIGNO

# Open MPI does not start without a home folder: with HOME unset (env -i, some
# service managers) and no home in the user database either, it stops the
# program before main. It only looks there for a settings file of its own, so
# a folder that does not exist does for a caller who has none; a HOME that the
# caller has set is left as it is.
[ -n "${HOME:-}" ] || export HOME=/nonexistent
