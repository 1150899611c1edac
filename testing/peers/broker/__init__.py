"""The simulated broker: one state behind one lock that answers the gateway's requests and feeds
the push channel. See sim_broker.py for the program and its command line."""
